// Builds, but needs libextra.so at run time: .ci/lib/libc-alone must refuse it.
int extra();

int
main()
{
	return extra();
}
