// A library of one function, for needs_extra.cc.
int
extra()
{
	return 0;
}
