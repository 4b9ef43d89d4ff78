// Whether the test runs under AddressSanitizer, whose runtime reserves far
// more address space than a limit set on a child leaves and intercepts
// what the tests would otherwise watch.  WLZ_TEST_ASAN for the
// preprocessor, kAddressSanitized for code.
#ifndef SANITIZED_H
#define SANITIZED_H

#if defined(__SANITIZE_ADDRESS__)
#define WLZ_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WLZ_TEST_ASAN 1
#endif
#endif

#ifdef WLZ_TEST_ASAN
constexpr bool kAddressSanitized = true;
#else
constexpr bool kAddressSanitized = false;
#endif

#endif
