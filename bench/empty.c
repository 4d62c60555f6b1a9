// Process start-up alone: exec, the dynamic loader and the C library, nothing else.
int main(void) {
    return 0;
}
