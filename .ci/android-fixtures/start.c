/*
 * The entry point of the Android build, in place of the NDK's start-up file
 * (crtbegin_dynamic.o), which a machine without the NDK lacks. As there,
 * _start hands the kernel's argument block and main to bionic's
 * __libc_init, which sets up libc, calls main and exits with its status.
 * Linking it keeps the check honest: the program is linked as a real one,
 * with nothing defined here that bionic would otherwise have to offer.
 *
 * bionic runs the lists below from after a leading -1 up to a null. They are
 * empty: Android's linker runs an executable's .init_array itself, and
 * .ci/android fails the build if the program gains a .preinit_array or a
 * .fini_array, the two that would then be skipped.
 */

typedef void (*structor)(void);

struct structors {
	structor *preinit_array;
	structor *init_array;
	structor *fini_array;
};

int main(int argc, char **argv, char **envp);
__attribute__((noreturn)) void __libc_init(void *raw_args,
    void (*onexit)(void), int (*slingshot)(int, char **, char **),
    const struct structors *structors);

static structor none[] = { (structor)-1, 0 };
static const struct structors program_structors = { none, none, none };

/* Called by _start with the stack pointer the kernel handed over. */
__attribute__((used, noreturn)) static void
start_main(void *raw_args)
{
	__libc_init(raw_args, 0, &main, &program_structors);
}

/*
 * Each architecture's _start hands over the stack pointer as it found it:
 * as the first argument in a register on ARM and x86-64, on the stack,
 * realigned to 16 bytes for the call, on x86.
 */
#if defined(__aarch64__)
__asm__(".text\n"
	".globl _start\n"
	".type _start, %function\n"
	"_start:\n"
	"	mov x0, sp\n"
	"	b start_main\n"
	".size _start, . - _start\n");
#elif defined(__arm__)
__asm__(".text\n"
	".globl _start\n"
	".type _start, %function\n"
	"_start:\n"
	"	mov r0, sp\n"
	"	b start_main\n"
	".size _start, . - _start\n");
#elif defined(__x86_64__)
__asm__(".text\n"
	".globl _start\n"
	".type _start, @function\n"
	"_start:\n"
	"	mov %rsp, %rdi\n"
	"	and $-16, %rsp\n"
	"	call start_main\n"
	".size _start, . - _start\n");
#elif defined(__i386__)
__asm__(".text\n"
	".globl _start\n"
	".type _start, @function\n"
	"_start:\n"
	"	mov %esp, %eax\n"
	"	and $-16, %esp\n"
	"	sub $12, %esp\n"
	"	push %eax\n"
	"	call start_main\n"
	".size _start, . - _start\n");
#else
#error "start.c has no _start for this architecture"
#endif
