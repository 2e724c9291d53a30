/* The public records and enums whose layout the C and the C++ side of the consumer compare. */
#ifndef KX_CONSUMER_RECORDS_H
#define KX_CONSUMER_RECORDS_H

#include <stddef.h>

#include <kavrix/KXTypes.h>

#define KX_CONSUMER_RECORDS(X)     \
    X(kx_format)                   \
    X(kx_exception_type)           \
    X(KXGlobalUnifiedProperty)     \
    X(KXGlobalUnifiedPropertyItem) \
    X(KXIntPropertyRange)          \
    X(KXFloatPropertyRange)        \
    X(KXBoolPropertyRange)         \
    X(KXAccelValue)                \
    X(KXCameraIntrinsic)           \
    X(KXCameraDistortion)          \
    X(KXD2CTransform)              \
    X(CAMERA_PARA)                 \
    X(DEVICE_STATE)                \
    X(KXDataTranState)             \
    X(KXDataChunk)

#define KX_CONSUMER_COUNT_ONE(type) +1
enum { kxConsumerRecordCount = 0 KX_CONSUMER_RECORDS(KX_CONSUMER_COUNT_ONE) };

#ifdef __cplusplus
extern "C" {
#endif

/* The size of each record above, in that order, as the C compiler lays it out. */
void kxConsumerRecordSizesInC(size_t sizes[kxConsumerRecordCount]);

#ifdef __cplusplus
}
#endif

#endif
