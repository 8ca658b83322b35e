/* A test plug-in without init. */
int noinit_marker(void)
{
    return 1;
}
