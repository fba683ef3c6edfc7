#pragma once

#include <stdexcept>

// Contract checks. Each raises its own exception type carrying a fixed English text;
// handlers at the edges of the program report them together with the operation contexts.
namespace check {

class assertion_failed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class precondition_violated : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class invariant_violated : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class abort_on : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline void assertion(bool condition, const char* text) {
    if (!condition)
        throw assertion_failed(text);
}

inline void precondition(bool condition, const char* text) {
    if (!condition)
        throw precondition_violated(text);
}

inline void invariant(bool condition, const char* text) {
    if (!condition)
        throw invariant_violated(text);
}

inline void abort_if(bool condition, const char* text) {
    if (condition)
        throw abort_on(text);
}

} // namespace check
