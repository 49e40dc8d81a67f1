/* A program that the import check must reject: GetTickCount64 is Vista and later. */
#include <windows.h>

int main(void) { return (int)(GetTickCount64() & 1); }
