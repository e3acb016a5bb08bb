// Placeholder: implemented on its own branch.
int main() { return 1; }
