// A library that a component module needs, found beside it through the module's $ORIGIN.

extern "C" int TestDependencyValue(void) {
    return 7;
}
