// A small program whose only interest is the version block the build gives it.
int main() { return 0; }
