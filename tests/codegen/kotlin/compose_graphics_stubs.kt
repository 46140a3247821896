@file:Suppress("UNUSED_PARAMETER", "unused")

package androidx.compose.ui.graphics

import androidx.compose.ui.geometry.Offset
import androidx.compose.ui.geometry.Size

// The real Color is a value class over a packed ULong, made through these factories.
class Color internal constructor(val value: Long, private val tag: Unit) {
    fun copy(alpha: Float = 1f, red: Float = 0f, green: Float = 0f, blue: Float = 0f): Color = this

    companion object {
        val Black = Color(0xFF000000)
        val White = Color(0xFFFFFFFF)
        val Transparent = Color(0x00000000)
        val Unspecified = Color(0L, Unit)
    }
}

fun Color(color: Int): Color = Color(color.toLong(), Unit)
fun Color(color: Long): Color = Color(color, Unit)
fun Color(red: Int, green: Int, blue: Int, alpha: Int = 0xFF): Color = Color(0L, Unit)
fun Color(red: Float, green: Float, blue: Float, alpha: Float = 1f): Color = Color(0L, Unit)

class TileMode private constructor(val value: Int) {
    companion object {
        val Clamp = TileMode(0)
        val Repeated = TileMode(1)
        val Mirror = TileMode(2)
        val Decal = TileMode(3)
    }
}

class PathFillType private constructor(val value: Int) {
    companion object {
        val NonZero = PathFillType(0)
        val EvenOdd = PathFillType(1)
    }
}

class StrokeCap private constructor(val value: Int) {
    companion object {
        val Butt = StrokeCap(0)
        val Round = StrokeCap(1)
        val Square = StrokeCap(2)
    }
}

class StrokeJoin private constructor(val value: Int) {
    companion object {
        val Miter = StrokeJoin(0)
        val Round = StrokeJoin(1)
        val Bevel = StrokeJoin(2)
    }
}

sealed class Brush {
    companion object {
        fun linearGradient(
            vararg colorStops: Pair<Float, Color>,
            start: Offset = Offset.Zero,
            end: Offset = Offset.Infinite,
            tileMode: TileMode = TileMode.Clamp
        ): Brush = SolidColor(Color.Black)

        fun linearGradient(
            colors: List<Color>,
            start: Offset = Offset.Zero,
            end: Offset = Offset.Infinite,
            tileMode: TileMode = TileMode.Clamp
        ): Brush = SolidColor(Color.Black)

        fun radialGradient(
            vararg colorStops: Pair<Float, Color>,
            center: Offset = Offset.Unspecified,
            radius: Float = Float.POSITIVE_INFINITY,
            tileMode: TileMode = TileMode.Clamp
        ): Brush = SolidColor(Color.Black)

        fun radialGradient(
            colors: List<Color>,
            center: Offset = Offset.Unspecified,
            radius: Float = Float.POSITIVE_INFINITY,
            tileMode: TileMode = TileMode.Clamp
        ): Brush = SolidColor(Color.Black)
    }
}

class SolidColor(val value: Color) : Brush()

abstract class ShaderBrush() : Brush() {
    abstract fun createShader(size: Size): Shader
}

// On Android the graphics Shader is the platform's.
typealias Shader = android.graphics.Shader

fun LinearGradientShader(
    from: Offset,
    to: Offset,
    colors: List<Color>,
    colorStops: List<Float>? = null,
    tileMode: TileMode = TileMode.Clamp
): Shader = Shader()

fun RadialGradientShader(
    center: Offset,
    radius: Float,
    colors: List<Color>,
    colorStops: List<Float>? = null,
    tileMode: TileMode = TileMode.Clamp
): Shader = Shader()
