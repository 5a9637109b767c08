// The one source of the target that compiles the launcher's precompiled header, which every
// target of the launcher's own code reuses (ZenvarTarget.cmake): nlohmann/json.hpp.
