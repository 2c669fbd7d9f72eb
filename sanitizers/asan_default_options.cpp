// The options AddressSanitizer's runtime starts with in every program of an
// address-checked build (the game, the tools, the tests, the fuzzers).
// ASAN_OPTIONS from the environment adds to them and overrides them, so a
// test rerun by hand runs with the same runtime as in scripts/test.
//
// intercept_tls_get_addr=0: the runtime stops following __tls_get_addr, the
// call through which a program reaches the thread-local data of a library it
// loaded (the OpenGL driver's, among others). Following it, the runtime can
// mistake where such a block begins, and its leak checker then crashes at
// the process's exit, after a program that did nothing wrong.
//
// It can go once the toolchains the project builds with (Debian 12's GCC 12
// and clang 14) ship a runtime that finds such blocks correctly.
extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
