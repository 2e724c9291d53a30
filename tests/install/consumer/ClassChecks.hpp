// What the class-interface side of the consumer offers its main.
#ifndef KX_CONSUMER_CLASS_CHECKS_HPP
#define KX_CONSUMER_CLASS_CHECKS_HPP

// Runs the checks of the class interface over the emulated cameras the consumer runs with (a
// Quilo and a Quilo2 camera), each reported through expect.
void kxConsumerClassChecks();

#endif
