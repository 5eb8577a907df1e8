// The second measuring stick: floor1 plus the two commands every report
// runs, the profile's package count and "id -gn", through popen.
#define FLOOR_COMMANDS 1
#include "floor1.cc"
