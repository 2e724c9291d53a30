/* The layout of the public records as the C compiler sees it, for comparison with C++. */
#ifndef KX_TEST_PUBLIC_RECORDS_LAYOUT_H
#define KX_TEST_PUBLIC_RECORDS_LAYOUT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    const char* name;
    size_t value;
} KxLayoutFact;

/* The facts of PublicRecordsLayout.inc as measured in C; the list ends with a null name. */
const KxLayoutFact* kxPublicLayoutInC(void);

#ifdef __cplusplus
}
#endif

#endif
