// Vibrator calls through the Java bridge, set up lazily from the host player's activity.
#include "device/Vibration.h"

#include "engine/platform/Application.h"
#include "engine/platform/Vibrator.h"

namespace pelmora {

namespace Ox {

bool Vibration::available() { return engine::Application::platform() == engine::RuntimePlatform::Android; }

// Callers check available() first, since this goes straight to the Java host. The cached object is
// reused only while it belongs to the current host; otherwise class, activity and service are
// fetched again in that order, each from the one before.
const engine::JavaObject& Vibration::vibrator() {
  const engine::JavaHost& host = engine::JavaBridge::host();
  if (AndroidVibrator && AndroidVibrator.isFrom(host)) return AndroidVibrator;
  AndroidPlayer = engine::JavaClass(engine::JavaBridge::kHostPlayerClass);
  AndroidcurrentActivity = AndroidPlayer.getStaticObject("currentActivity", "Landroid/app/Activity;");
  AndroidVibrator =
      AndroidcurrentActivity.callObject("getSystemService", "(Ljava/lang/String;)Ljava/lang/Object;",
                                        {engine::JavaArgument::String("vibrator")});
  if (!AndroidVibrator) throw engine::MissingReferenceError("The Android activity has no vibrator service");
  return AndroidVibrator;
}

void Vibration::Vibrate(std::int64_t milliseconds) {
  if (!use || !available()) return;
  // "(J)V" is the JNI signature for a long argument and no result. It must agree with the argument
  // list, as must "([JI)V" for a long array and an int below.
  vibrator().call("vibrate", "(J)V", {engine::JavaArgument::Long(milliseconds)});
}

void Vibration::Vibrate(const std::vector<std::int64_t>& pattern, std::int32_t repeat) {
  if (!use || !available()) return;
  vibrator().call("vibrate", "([JI)V",
                  {engine::JavaArgument::LongArray(pattern), engine::JavaArgument::Int(repeat)});
}

void Vibration::Vibrate() { Vibrate(kDefaultMilliseconds); }

// Also obeys `use`: after switching it off, Cancel() no longer reaches the vibrator, so cancel a
// running pattern first.
void Vibration::Cancel() {
  if (!use || !available()) return;
  vibrator().call("cancel", "()V");
}

}  // namespace Ox

namespace {
// Android's vibrator fills the engine's vibrate seam; elsewhere the call does nothing here.
const bool kSeamFilled = [] {
  // Installed during static initialisation, before main on usual platforms. The cast to 64 bits
  // matches the duration overload exactly.
  engine::Vibrator::setHook([](int milliseconds) {
    if (Ox::Vibration::available()) Ox::Vibration::Vibrate(static_cast<std::int64_t>(milliseconds));
  });
  return true;
}();
}  // namespace

}  // namespace pelmora
