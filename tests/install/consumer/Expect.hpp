// How the C++ checks of the consumer report: a check that did not hold is written to standard
// error and counted.
#ifndef KX_CONSUMER_EXPECT_HPP
#define KX_CONSUMER_EXPECT_HPP

void expect(bool ok, const char* what);

#endif
