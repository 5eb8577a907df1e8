// The host row's core, with lookups that hand back chosen bytes.
#include "probes/probes.h"

#include <string.h>

#include <gtest/gtest.h>

#include <string>

#include "testing/test_support.h"

namespace {

// The core prints its value, so it runs inside the capture, which yields the return value and the
// printed text together.
outcome
run(host_lookup_fn lookup)
{
	return capture_outcome([&] {
		return print_host(lookup);
	});
}

TEST(Host, ShowsTheNameTheLookupStored)
{
	outcome r = run([](char *name, size_t size) {
		snprintf(name, size, "%s", "pixel-7");
		return 0;
	});
	EXPECT_EQ(r.result, 0);
	EXPECT_EQ(r.out, std::string(value_colour) + "pixel-7");
}

TEST(Host, AsksFor256Bytes)
{
	// Static, because a lambda must capture nothing to convert to the plain function pointer
	// host_lookup_fn; the reset keeps a repeated run from seeing an old value.
	static size_t asked;
	asked = 0;
	run([](char *name, size_t size) {
		asked = size;
		name[0] = '\0';
		return 0;
	});
	EXPECT_EQ(asked, 256u);
}

TEST(Host, ANameFillingTheBufferIsCutToItsFirst255Bytes)
{
	// No terminator anywhere: reading on would run past the buffer.
	outcome r = run([](char *name, size_t size) {
		memset(name, 'h', size);
		return 0;
	});
	EXPECT_EQ(r.result, 0);
	EXPECT_EQ(r.out, std::string(value_colour) + std::string(255, 'h'));
}

TEST(Host, FailsSilentlyWhenTheLookupFails)
{
	// The buffer holds text, yet the negative result decides: print_host returns before its
	// printf, so not even the value colour appears.
	outcome r = run([](char *name, size_t size) {
		snprintf(name, size, "%s", "half-written");
		return -1;
	});
	EXPECT_EQ(r.result, 1);
	EXPECT_EQ(r.out, "");
}

} // namespace
