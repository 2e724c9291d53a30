/* Symbol visibility of the public interface: everything else in the library is hidden. */
#ifndef KAVRIX_KX_EXPORT_H
#define KAVRIX_KX_EXPORT_H

#if defined(__GNUC__)
#define KX_API __attribute__((visibility("default")))
#else
#define KX_API
#endif

#endif
