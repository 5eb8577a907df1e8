// A test tool, never installed: runs a program with chosen system calls
// failing with a chosen error, through a seccomp filter that its children
// inherit too.
//
//	fault_launcher uname=EPERM clone3=ENOSYS -- /glimra -l
//
// Status 125 with a message when the filter cannot be installed (qemu-user
// refuses seccomp, for one), 127 when the program cannot be started, and
// 2 for a bad command line; otherwise the program's own.
#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <iterator>

namespace {

#if defined(__x86_64__)
constexpr uint32_t audit_arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t audit_arch = AUDIT_ARCH_AARCH64;
#elif defined(__i386__)
constexpr uint32_t audit_arch = AUDIT_ARCH_I386;
#elif defined(__arm__)
constexpr uint32_t audit_arch = AUDIT_ARCH_ARM;
#else
// cppcheck-suppress preprocessorErrorDirective
#error "fault_launcher knows no audit architecture for this machine"
#endif

struct named_number {
	const char *name;
	long number;
};

// clone3 is newer than some headers (Android 7.0's lack it), but the
// kernel that runs the tests may have it, and its number is one on every
// machine.
constexpr long clone3_number = 435;
#ifdef SYS_clone3
static_assert(SYS_clone3 == clone3_number);
#endif

// Only the calls the tests need, and their kin; 64-bit ARM has no fork or
// vfork call at all, so those names exist where the machine has them. The
// kernel's __NR_ names tell, as Android 7.0's headers define SYS_fork and
// SYS_vfork on every machine.
constexpr named_number syscalls[] = {
	{ "uname", SYS_uname },
	{ "clone", SYS_clone },
	{ "clone3", clone3_number },
#ifdef __NR_fork
	{ "fork", SYS_fork },
#endif
#ifdef __NR_vfork
	{ "vfork", SYS_vfork },
#endif
	{ "execve", SYS_execve },
	{ "execveat", SYS_execveat },
	{ "openat", SYS_openat },
	{ "read", SYS_read },
	{ "write", SYS_write },
	{ "pipe2", SYS_pipe2 },
	{ "chdir", SYS_chdir },
	{ "getcwd", SYS_getcwd },
};

constexpr named_number errors[] = {
	{ "EPERM", EPERM },
	{ "ENOENT", ENOENT },
	{ "EIO", EIO },
	{ "E2BIG", E2BIG },
	{ "EAGAIN", EAGAIN },
	{ "ENOMEM", ENOMEM },
	{ "EACCES", EACCES },
	{ "EFAULT", EFAULT },
	{ "EINVAL", EINVAL },
	{ "ENFILE", ENFILE },
	{ "EMFILE", EMFILE },
	{ "ENOSPC", ENOSPC },
	{ "ENOSYS", ENOSYS },
};

constexpr size_t max_rules = 16;

struct rule {
	long syscall;
	long error;
};

int
look_up(const named_number *table, size_t count, const char *name,
    size_t length, long &number)
{
	for (size_t i = 0; i < count; i++) {
		if (strlen(table[i].name) == length &&
		    strncmp(table[i].name, name, length) == 0) {
			number = table[i].number;
			return 0;
		}
	}
	return 1;
}

// "name=ERROR", the error by name or as a number from 1 to 4095.
int
parse_rule(const char *text, rule &out)
{
	const char *equals = strchr(text, '=');

	if (!equals ||
	    look_up(syscalls, std::size(syscalls), text,
		static_cast<size_t>(equals - text), out.syscall) != 0)
		return 1;
	const char *error = equals + 1;
	if (look_up(errors, std::size(errors), error, strlen(error),
		out.error) == 0)
		return 0;
	char *end;
	errno = 0;
	out.error = strtol(error, &end, 10);
	return errno != 0 || end == error || *end != '\0' || out.error < 1 ||
	    out.error > static_cast<long>(SECCOMP_RET_DATA);
}

sock_filter
statement(uint16_t code, uint32_t k)
{
	return sock_filter{ code, 0, 0, k };
}

sock_filter
jump_if_equal(uint32_t k, uint8_t if_true, uint8_t if_false)
{
	return sock_filter{ BPF_JMP | BPF_JEQ | BPF_K, if_true, if_false, k };
}

// A call of another architecture (a 32-bit one on a 64-bit kernel) is let
// through: the program under test makes none.
int
install(const rule *rules, size_t count)
{
	sock_filter code[4 + 2 * max_rules + 1];
	size_t n = 0;

	code[n++] = statement(BPF_LD | BPF_W | BPF_ABS,
	    offsetof(seccomp_data, arch));
	code[n++] = jump_if_equal(audit_arch, 1, 0);
	code[n++] = statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
	code[n++] = statement(BPF_LD | BPF_W | BPF_ABS,
	    offsetof(seccomp_data, nr));
	for (size_t i = 0; i < count; i++) {
		code[n++] = jump_if_equal(static_cast<uint32_t>(
					      rules[i].syscall),
		    0, 1);
		code[n++] = statement(BPF_RET | BPF_K,
		    SECCOMP_RET_ERRNO | static_cast<uint32_t>(rules[i].error));
	}
	code[n++] = statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);

	sock_fprog program{ static_cast<unsigned short>(n), code };
	if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
		return 1;
	return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0;
}

void
usage()
{
	fputs("usage: fault_launcher syscall=ERROR... -- program [arg...]\n",
	    stderr);
}

} // namespace

int
main(int argc, char **argv)
{
	rule rules[max_rules];
	size_t count = 0;
	int i = 1;

	for (; i < argc && strcmp(argv[i], "--") != 0; i++) {
		if (count == max_rules ||
		    parse_rule(argv[i], rules[count]) != 0) {
			fprintf(stderr, "fault_launcher: bad rule %s\n",
			    argv[i]);
			usage();
			return 2;
		}
		count++;
	}
	if (i + 1 >= argc) {
		usage();
		return 2;
	}
	if (install(rules, count) != 0) {
		fprintf(stderr,
		    "fault_launcher: cannot install the filter: %s\n",
		    strerror(errno));
		return 125;
	}
	execv(argv[i + 1], argv + i + 1);
	fprintf(stderr, "fault_launcher: cannot run %s: %s\n", argv[i + 1],
	    strerror(errno));
	return 127;
}
