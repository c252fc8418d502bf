#include "heapsettings.h"

#include <cstdlib> // defines __GLIBC__ with the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void HeapSettings::apply()
{
#if defined(__GLIBC__)
    // Blocks of 4 MB and more (a kept catalog's file, the buffers of its decoding, a list's text)
    // get mappings of their own, handed back to the system when freed. Without a fixed size the
    // library raises its own after the first such block is freed, and the next ones come from the
    // threads' heaps, where the small rows decoded beside them keep their pages in use: the
    // register then held about a hundred megabytes more than it used at 100,000 products.
    // Smaller blocks stay in the heaps: a search's or a scan's lists of every row are made anew for
    // each keystroke, and a mapping of their own costs page faults each time.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
#endif
}
