/* The C side of the consumer: the public headers compile as C99. */
#include "Records.h"

void kxConsumerRecordSizesInC(size_t sizes[kxConsumerRecordCount]) {
    size_t at = 0;
#define KX_CONSUMER_SIZE(type) sizes[at++] = sizeof(type);
    KX_CONSUMER_RECORDS(KX_CONSUMER_SIZE)
#undef KX_CONSUMER_SIZE
}
