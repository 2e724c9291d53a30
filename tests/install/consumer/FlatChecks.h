/* What the C side of the consumer offers its C++ side. */
#ifndef KX_CONSUMER_FLAT_CHECKS_H
#define KX_CONSUMER_FLAT_CHECKS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Runs the checks of the flat functions; the number that failed, each reported on standard error. */
int kxConsumerFlatChecks(void);

#ifdef __cplusplus
}
#endif

#endif
