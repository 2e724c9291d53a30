/* The C side of the consumer, built as C99 against the installed headers. The checks of the flat
   functions go here as the functions come; until then the public C header only has to compile. */
#include <kavrix/KXTypes.h>

#include "FlatChecks.h"

int kxConsumerFlatChecks(void) { return 0; }
