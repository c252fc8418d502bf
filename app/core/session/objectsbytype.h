#pragma once

#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>

namespace Core {

// Objects kept by their type, for holders that must not know the types: the home shell keeps what
// its tabs share (the register's cart) without knowing the sale module, and the run keeps the
// services the modules lend each other. An object is made the first time it is asked for and lives
// as long as its holder.
class ObjectsByType
{
public:
    // The object of type T, made by `make()` (a std::shared_ptr<T>) when none is kept yet.
    template <class T, class Make>
    T &obtain(Make make)
    {
        std::shared_ptr<void> &kept = m_objects[std::type_index(typeid(T))];
        if (!kept)
            kept = std::shared_ptr<T>(make());
        return *static_cast<T *>(kept.get());
    }

    // The object of type T, made empty (value-initialised) when none is kept yet.
    template <class T>
    T &obtain()
    {
        return obtain<T>([] { return std::make_shared<T>(); });
    }

    // The object of type T when one is kept, else nullptr.
    template <class T>
    T *find() const
    {
        const auto kept = m_objects.find(std::type_index(typeid(T)));
        return kept == m_objects.end() ? nullptr : static_cast<T *>(kept->second.get());
    }

private:
    std::map<std::type_index, std::shared_ptr<void>> m_objects;
};

} // namespace Core
