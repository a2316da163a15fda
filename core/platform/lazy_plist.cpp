// libplist's entry points the core calls, each forwarding to the library opened on first
// use (see lazy_library.h): only the commands that read or write property lists load it.
#include <plist/plist.h>

#include "core/platform/lazy_library.h"

namespace {
// The soname is fixed here, unlike ICU's, which follows its headers, so moving to a libplist with
// another soname means changing this string. The forwarders below repeat the declarations in
// plist.h, and a parameter list that disagrees with the header does not compile, because C
// functions cannot be overloaded. A libplist function the core starts to call needs its own line
// here; otherwise the reference binds to the library itself, which the loader then has to open at
// start. Memory from plist_to_bin goes back through plist_to_bin_free, so the same library
// allocates and releases it.
constexpr const char* kPlist = "libplist-2.0.so.3";
}  // namespace

// clang-format off
QUILLBAY_LAZY_FORWARD(kPlist, void, plist_array_append_item, (plist_t node, plist_t item), (node, item))
QUILLBAY_LAZY_FORWARD(kPlist, uint32_t, plist_array_get_size, (plist_t node), (node))
QUILLBAY_LAZY_FORWARD(kPlist, void, plist_array_new_iter, (plist_t node, plist_array_iter *iter), (node, iter))
QUILLBAY_LAZY_FORWARD(kPlist, void, plist_array_next_item, (plist_t node, plist_array_iter iter, plist_t *item), (node, iter, item))
QUILLBAY_LAZY_FORWARD(kPlist, void, plist_dict_new_iter, (plist_t node, plist_dict_iter *iter), (node, iter))
QUILLBAY_LAZY_FORWARD(kPlist, void, plist_dict_next_item, (plist_t node, plist_dict_iter iter, char **key, plist_t *val), (node, iter, key, val))
QUILLBAY_LAZY_FORWARD(kPlist, void, plist_dict_set_item, (plist_t node, const char* key, plist_t item), (node, key, item))
QUILLBAY_LAZY_FORWARD(kPlist, void, plist_free, (plist_t plist), (plist))
QUILLBAY_LAZY_FORWARD(kPlist, void, plist_from_memory, (const char *plist_data, uint32_t length, plist_t * plist), (plist_data, length, plist))
QUILLBAY_LAZY_FORWARD(kPlist, void, plist_get_bool_val, (plist_t node, uint8_t * val), (node, val))
QUILLBAY_LAZY_FORWARD(kPlist, const char*, plist_get_data_ptr, (plist_t node, uint64_t* length), (node, length))
QUILLBAY_LAZY_FORWARD(kPlist, void, plist_get_date_val, (plist_t node, int32_t * sec, int32_t * usec), (node, sec, usec))
QUILLBAY_LAZY_FORWARD(kPlist, plist_type, plist_get_node_type, (plist_t node), (node))
QUILLBAY_LAZY_FORWARD(kPlist, void, plist_get_real_val, (plist_t node, double *val), (node, val))
QUILLBAY_LAZY_FORWARD(kPlist, const char*, plist_get_string_ptr, (plist_t node, uint64_t* length), (node, length))
QUILLBAY_LAZY_FORWARD(kPlist, void, plist_get_uid_val, (plist_t node, uint64_t * val), (node, val))
QUILLBAY_LAZY_FORWARD(kPlist, void, plist_get_uint_val, (plist_t node, uint64_t * val), (node, val))
QUILLBAY_LAZY_FORWARD(kPlist, plist_t, plist_new_array, (), ())
QUILLBAY_LAZY_FORWARD(kPlist, plist_t, plist_new_bool, (uint8_t val), (val))
QUILLBAY_LAZY_FORWARD(kPlist, plist_t, plist_new_data, (const char *val, uint64_t length), (val, length))
QUILLBAY_LAZY_FORWARD(kPlist, plist_t, plist_new_date, (int32_t sec, int32_t usec), (sec, usec))
QUILLBAY_LAZY_FORWARD(kPlist, plist_t, plist_new_dict, (), ())
QUILLBAY_LAZY_FORWARD(kPlist, plist_t, plist_new_real, (double val), (val))
QUILLBAY_LAZY_FORWARD(kPlist, plist_t, plist_new_string, (const char *val), (val))
QUILLBAY_LAZY_FORWARD(kPlist, plist_t, plist_new_uint, (uint64_t val), (val))
QUILLBAY_LAZY_FORWARD(kPlist, void, plist_to_bin, (plist_t plist, char **plist_bin, uint32_t * length), (plist, plist_bin, length))
QUILLBAY_LAZY_FORWARD(kPlist, void, plist_to_bin_free, (char *plist_bin), (plist_bin))
// clang-format on
