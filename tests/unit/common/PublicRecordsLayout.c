/* The public header compiled as C99: its records keep the layout applications compile against. */
#include "PublicRecordsLayout.h"

#include <stddef.h>

#include <kavrix/KXTypes.h>

/* The size and the three offsets work together, because two fields of equal size could trade
   places without changing sizeof. An offset of 120 means that 30 of the 34 fields come before
   colorWidth. */
_Static_assert(sizeof(CAMERA_PARA) == 136, "CAMERA_PARA is 34 fields of 32 bits");
_Static_assert(offsetof(CAMERA_PARA, rot) == 32, "rotation after the two intrinsics");
_Static_assert(offsetof(CAMERA_PARA, colorWidth) == 120, "colour width after the distortions");
_Static_assert(offsetof(CAMERA_PARA, depthWidth) == 128, "depth width");
_Static_assert(sizeof(DEVICE_STATE) == 260, "state code and 256 bytes");
_Static_assert(offsetof(DEVICE_STATE, data) == 4, "data after the state code");
/* Four floats take bytes 0 to 15 and the two sizes bytes 16 to 19, so height starts at 18 with no
   tail padding. */
_Static_assert(sizeof(KXCameraIntrinsic) == 20, "four floats and two 16-bit sizes");
_Static_assert(offsetof(KXCameraIntrinsic, height) == 18, "height last");
_Static_assert(sizeof(KXCameraDistortion) == 32, "eight floats");
_Static_assert(sizeof(KXD2CTransform) == 48, "rotation and translation");
_Static_assert(sizeof(KXBoolPropertyRange) == 5, "five 8-bit bools");
_Static_assert(sizeof(KXIntPropertyRange) == 20, "five int32");
_Static_assert(sizeof(KXFloatPropertyRange) == 20, "five floats");
_Static_assert(sizeof(KXAccelValue) == 12, "three floats");
/* Holds for 8-byte pointers: 8 + 3 * 4 gives 20, and pointer alignment pads the record to 24. */
_Static_assert(sizeof(KXDataChunk) == 24, "pointer and three uint32");
_Static_assert(offsetof(KXDataChunk, fullDataSize) == 16, "full size last");
/* Four bytes of padding after the id align the pointer at 8, and four more after the type fill the
   record to 24. */
_Static_assert(sizeof(KXGlobalUnifiedPropertyItem) == 24, "id, name pointer, type");
_Static_assert(offsetof(KXGlobalUnifiedPropertyItem, type) == 16, "type after the name");
/* C lets the implementation choose the integer type of an enumeration, so each width is pinned
   here. */
_Static_assert(sizeof(kx_format) == 4 && sizeof(kx_sensor_type) == 4 && sizeof(kx_stream_type) == 4 &&
                   sizeof(kx_frame_type) == 4 && sizeof(kx_log_severity) == 4 && sizeof(kx_status) == 4 &&
                   sizeof(kx_exception_type) == 4 && sizeof(KXPropertyType) == 4 &&
                   sizeof(KXGlobalUnifiedProperty) == 4 && sizeof(KXDataTranState) == 4 &&
                   sizeof(KXUpgradeState) == 4 && sizeof(KXFileTranState) == 4 && sizeof(KXConvertFormat) == 4,
               "enumerations are 32-bit");

/* The # operator keeps the expression's spelling, which is the key the C++ test looks up. */
#define KX_FACT(expression) {#expression, expression},

/* The null name ends the walk in the C++ test, so it must stay last. */
static const KxLayoutFact facts[] = {
#include "PublicRecordsLayout.inc"
    {0, 0},
};

const KxLayoutFact* kxPublicLayoutInC(void) { return facts; }
