#pragma once

// Owners of HDF5 identifiers for the NWB reader and writer, which alone include hdf5.h: an
// identifier is closed on every way out of a function, errors included.

#include <hdf5.h>

#include <utility>

namespace quorvex::hdf5 {

template <herr_t (*Close)(hid_t)> class Handle {
public:
    Handle() = default;
    explicit Handle(hid_t id) : id_(id) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : id_(std::exchange(other.id_, H5I_INVALID_HID)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            id_ = std::exchange(other.id_, H5I_INVALID_HID);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    hid_t get() const { return id_; }
    bool valid() const { return id_ >= 0; }
    // Gives the identifier up, for a caller that closes it itself and must see the outcome.
    hid_t release() { return std::exchange(id_, H5I_INVALID_HID); }
    void reset() {
        if (id_ >= 0) Close(id_);
        id_ = H5I_INVALID_HID;
    }

private:
    hid_t id_ = H5I_INVALID_HID;
};

using File = Handle<H5Fclose>;
using Group = Handle<H5Gclose>;
using Dataset = Handle<H5Dclose>;
using Space = Handle<H5Sclose>;
using Type = Handle<H5Tclose>;
using Attribute = Handle<H5Aclose>;
using PropertyList = Handle<H5Pclose>;
using Object = Handle<H5Oclose>;

// HDF5 prints its error stack to stderr by default; every failure here is reported by the
// caller in its own words instead, naming the file and the object.
inline void Quiet() {
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
}

} // namespace quorvex::hdf5
