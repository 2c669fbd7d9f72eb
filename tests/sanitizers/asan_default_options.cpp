// The options AddressSanitizer's runtime starts with in every program of our
// address-checked builds: the sanitizer pass of scripts/test (GCC 12, with
// GCC's own libasan) and fuzz/run's build (clang 14, with compiler-rt's
// runtime), both Debian 12's. ASAN_OPTIONS from the environment still adds to
// them and overrides them, so a test rerun by hand with plain
// `ctest --test-dir build-asan` runs with the same runtime as in the pass.
//
// intercept_tls_get_addr=0: a runtime that follows __tls_get_addr takes a
// dynamic TLS block that happens to start at one offset in a page for a block
// of an old glibc and reads a header in front of it that is not there; the
// leak checker then crashes at the process's exit ("Tracer caught signal
// 11"), after a test that passed, more often on a busy machine. Seen with
// GCC 12's runtime. Clang 14's follows __tls_get_addr too (told to report
// what it does, it reports those calls unless this option is off); its
// leak checker has not been seen to crash, and the option costs nothing
// there. Drop the option once both toolchains ship a runtime with the
// upstream fix.
extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
