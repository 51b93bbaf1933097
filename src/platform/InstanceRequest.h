#pragma once

// What a later start says to the running copy over its socket, and what the copy answers:
// the request is a first line, then one "NAME=VALUE" line for each token the launcher
// gave, then an empty line; the reply is one line. Both sides of SingleInstance use it.

#include "platform/Activation.h"

#include <QByteArray>

namespace platform::instance {

// The running copy's answer to a whole request.
inline constexpr char kReply[] = "ok\n";

// The request that brings the running copy forward with `launcher`'s tokens.
QByteArray RequestFor(const Activation& launcher);

// Whether what came so far is a whole request (its first line, then fields up to an empty
// line, or as many as a request holds), may still become one, or never will.
enum class Request { Partial, Whole, Foreign };
Request Examine(const QByteArray& received);
// True when `received` begins with the request's first line.
bool StartsAsRequest(const QByteArray& received);
// The tokens of a request received whole or in part.
Activation ParseFields(const QByteArray& received);

} // namespace platform::instance
