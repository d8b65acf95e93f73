#include <cstdio>

int main() {
    std::puts("derby");
    return 0;
}
