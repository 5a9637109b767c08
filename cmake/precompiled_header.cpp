// The one source of the target that compiles the precompiled header every other target reuses
// (ZenvarTarget.cmake); the header itself is nlohmann/json.hpp.
