// Fontconfig loses a few hundred bytes while parsing its configuration files, once per
// process; that is the library's, not ours, so LeakSanitizer is told to ignore it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
