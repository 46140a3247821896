@file:Suppress("UNUSED_PARAMETER", "unused")

package androidx.compose.ui.geometry

// The real Offset is a value class over a packed Long, made through this factory.
class Offset internal constructor(val packedValue: Long, private val tag: Unit) {
    companion object {
        val Zero = Offset(0f, 0f)
        val Infinite = Offset(Float.POSITIVE_INFINITY, Float.POSITIVE_INFINITY)
        val Unspecified = Offset(Float.NaN, Float.NaN)
    }
}

fun Offset(x: Float, y: Float): Offset = Offset(0L, Unit)

// The real Size is a value class over a packed Long, made through this factory.
class Size internal constructor(val packedValue: Long, private val tag: Unit) {
    companion object {
        val Zero = Size(0f, 0f)
        val Unspecified = Size(Float.NaN, Float.NaN)
    }
}

fun Size(width: Float, height: Float): Size = Size(0L, Unit)
