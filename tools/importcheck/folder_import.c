/* A program that the import check must reject: a static import of ws2_32, which Windows XP
   may load from the program's folder. */
#include <winsock2.h>

int main(void) { return WSAGetLastError() & 1; }
