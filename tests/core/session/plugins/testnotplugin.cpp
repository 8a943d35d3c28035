// A shared library without plug-in metadata.
extern "C" int tolvarTestNotPlugin()
{
    return 1;
}
