#include "kvstudioglobal.h"

#include <cstdio>

// The main window comes with the application shell; until then the program only reports
// that it was built.
int main()
{
    std::printf("%s is built; its main window is not part of this build yet.\n", KVS_PRODUCT_NAME);
    return 0;
}
