// Builds, but needs libextra.so at run time: .ci/libc-alone must refuse it.
int extra();

int
main()
{
	return extra();
}
