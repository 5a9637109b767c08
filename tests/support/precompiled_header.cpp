// The one source of the target that compiles the test code's precompiled header, which every
// test target reuses (ZenvarTarget.cmake).
