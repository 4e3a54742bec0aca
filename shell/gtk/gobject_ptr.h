#pragma once

#include <glib-object.h>

#include <memory>

namespace shell::gtk {

struct GObjectUnref {
    void operator()(gpointer object) const noexcept
    {
        if (object) g_object_unref(object);
    }
};

// Owns one reference to a GObject.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes a new reference to `object` (for borrowed pointers that must outlive the call).
template <class T>
GObjectPtr<T> addRef(T* object)
{
    return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

struct GFreeDeleter {
    void operator()(gpointer p) const noexcept { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

}  // namespace shell::gtk
