#pragma once
// NORV_ADDRESS_SANITIZER is defined in builds under AddressSanitizer: gcc says so with a
// macro of its own, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define NORV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NORV_ADDRESS_SANITIZER 1
#endif
#endif
