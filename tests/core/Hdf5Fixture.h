/*
 * Writes HDF5 test files straight through the C library. The constructor creates or truncates the
 * file and makes a link-creation property that creates missing parent groups, which every group
 * and dataset creation reuses. Each typed writer goes through Write, which makes the dataset and
 * fills it, and the destructor closes both handles.
 */
#pragma once

// HDF5 files written straight with the library, holding only the objects a test names, the way
// other tools lay out NWB files: the NWB reader is held to the format, not to our own writer.

#include <hdf5.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quorvex::testing {

class Hdf5Fixture {
public:
    explicit Hdf5Fixture(const std::string& path) {
        // Turns off the library's automatic error printing, so failing calls print nothing.
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
        file_ = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
        links_ = H5Pcreate(H5P_LINK_CREATE);
        H5Pset_create_intermediate_group(links_, 1);
    }
    ~Hdf5Fixture() {
        H5Pclose(links_);
        H5Fclose(file_);
    }
    // Copies would close the same file and property handles twice, so copying is removed.
    Hdf5Fixture(const Hdf5Fixture&) = delete;
    Hdf5Fixture& operator=(const Hdf5Fixture&) = delete;

    void Group(const std::string& path) {
        H5Gclose(H5Gcreate2(file_, path.c_str(), links_, H5P_DEFAULT, H5P_DEFAULT));
    }
    void Doubles(const std::string& path, const std::vector<double>& values,
                 hid_t fileType = H5T_IEEE_F64LE) {
        Write(path, fileType, H5T_NATIVE_DOUBLE, {values.size()}, values.data());
    }
    void Ints(const std::string& path, const std::vector<long long>& values,
              hid_t fileType = H5T_STD_I64LE) {
        Write(path, fileType, H5T_NATIVE_LLONG, {values.size()}, values.data());
    }
    // The values are rows x columns doubles in row-major order.
    void Table(const std::string& path, const std::vector<double>& values, hsize_t rows,
               hsize_t columns) {
        Write(path, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, {rows, columns}, values.data());
    }
    void Strings(const std::string& path, const std::vector<std::string>& values,
                 bool variable = true) {
        const hid_t type = H5Tcopy(H5T_C_S1);
        std::vector<const char*> pointers;
        std::string fixed;
        const void* data = nullptr;
        // Variable strings store pointers into values, which must outlive the write; fixed ones
        // share one width, the longest value but at least 1, with shorter ones padded by NUL
        // bytes.
        if (variable) {
            H5Tset_size(type, H5T_VARIABLE);
            for (const std::string& v : values)
                pointers.push_back(v.c_str());
            data = pointers.data();
        } else {
            std::size_t width = 1;
            for (const std::string& v : values)
                width = std::max(width, v.size());
            H5Tset_size(type, width);
            for (const std::string& v : values)
                fixed += v + std::string(width - v.size(), '\0');
            data = fixed.data();
        }
        Write(path, type, type, {values.size()}, data);
        H5Tclose(type);
    }

private:
    void Write(const std::string& path, hid_t fileType, hid_t memoryType,
               std::vector<hsize_t> dims, const void* data) {
        const hid_t space = H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr);
        const hid_t set =
            H5Dcreate2(file_, path.c_str(), fileType, space, links_, H5P_DEFAULT, H5P_DEFAULT);
        // A dataset with any zero dimension is created but not written, so an empty vector gives
        // an empty dataset.
        bool empty = false;
        for (hsize_t d : dims)
            empty = empty || d == 0;
        if (!empty) H5Dwrite(set, memoryType, H5S_ALL, H5S_ALL, H5P_DEFAULT, data);
        H5Dclose(set);
        H5Sclose(space);
    }

    hid_t file_ = H5I_INVALID_HID;
    hid_t links_ = H5I_INVALID_HID;
};

} // namespace quorvex::testing
