// Built into the renderer's programs and tests under AddressSanitizer only.
// fontconfig, which cairo asks for the --plot picture's font, keeps its
// configuration for the life of the process and never frees it; that is not
// a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
