// Stands in for a running AutoCAD or virus process: does nothing until it
// is ended from outside.
#include <windows.h>

int main()
{
    for (;;) Sleep(INFINITE);
}
