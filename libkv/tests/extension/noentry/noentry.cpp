// A shared library without registerExtension.
extern "C" __attribute__((visibility("default"))) int probeWithoutEntryPoint()
{
    return 1;
}
