#pragma once

#include <QString>

namespace tavorix {

// The user's words for an operating-system error number (errno), shared by every layer that
// shows a system's reason: the libraries, the movie reader and writer, the camera.
namespace SystemError {

// A phrase that goes inside a sentence: "nincs elég szabad hely a lemezen". A number without
// words of its own is named by its value: "ismeretlen rendszerhiba (hibakód: 1234)".
QString reason(int errorNumber);

// The reason as a sentence of its own: "Nincs elég szabad hely a lemezen."
QString sentence(int errorNumber);

// Any such phrase as a sentence: its first letter capitalised, a full stop after it.
QString asSentence(const QString& phrase);

}  // namespace SystemError

}  // namespace tavorix
