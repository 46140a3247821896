// Signature stubs of the Jetpack Compose API that generated icons use (this file and its
// siblings): the real declarations' packages, parameter names, types, defaults and
// receivers, so kotlinc checks the generated calls as an Android build would. The bodies do
// nothing useful.
@file:Suppress("UNUSED_PARAMETER", "unused")

package androidx.compose.ui.unit

class Dp internal constructor(val value: Float, private val tag: Unit)

val Int.dp: Dp get() = Dp(toFloat(), Unit)
val Double.dp: Dp get() = Dp(toFloat(), Unit)
val Float.dp: Dp get() = Dp(this, Unit)
