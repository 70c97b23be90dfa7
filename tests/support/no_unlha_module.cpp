// A loadable module that lacks the archiver's entry point.
extern "C" int NotTheArchiver() {
    return 0;
}
