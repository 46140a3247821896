@file:Suppress("UNUSED_PARAMETER", "unused")

package androidx.compose.ui.graphics.vector

import androidx.compose.ui.graphics.Brush
import androidx.compose.ui.graphics.Color
import androidx.compose.ui.graphics.PathFillType
import androidx.compose.ui.graphics.StrokeCap
import androidx.compose.ui.graphics.StrokeJoin
import androidx.compose.ui.unit.Dp

const val DefaultGroupName = ""
const val DefaultPathName = ""

class PathNode

class PathBuilder {
    fun moveTo(x: Float, y: Float): PathBuilder = this
    fun lineTo(x: Float, y: Float): PathBuilder = this
    fun curveTo(x1: Float, y1: Float, x2: Float, y2: Float, x3: Float, y3: Float): PathBuilder = this
    fun quadTo(x1: Float, y1: Float, x2: Float, y2: Float): PathBuilder = this
    fun close(): PathBuilder = this
}

class ImageVector private constructor(val name: String) {
    class Builder(
        private val name: String = DefaultGroupName,
        private val defaultWidth: Dp,
        private val defaultHeight: Dp,
        private val viewportWidth: Float,
        private val viewportHeight: Float,
        private val tintColor: Color = Color.Unspecified,
        private val autoMirror: Boolean = false
    ) {
        fun build(): ImageVector = ImageVector(name)
    }
}

inline fun ImageVector.Builder.path(
    name: String = DefaultPathName,
    fill: Brush? = null,
    fillAlpha: Float = 1.0f,
    stroke: Brush? = null,
    strokeAlpha: Float = 1.0f,
    strokeLineWidth: Float = 0.0f,
    strokeLineCap: StrokeCap = StrokeCap.Butt,
    strokeLineJoin: StrokeJoin = StrokeJoin.Miter,
    strokeLineMiter: Float = 4.0f,
    pathFillType: PathFillType = PathFillType.NonZero,
    pathBuilder: PathBuilder.() -> Unit
): ImageVector.Builder = apply { PathBuilder().pathBuilder() }

inline fun ImageVector.Builder.group(
    name: String = DefaultGroupName,
    rotate: Float = 0.0f,
    pivotX: Float = 0.0f,
    pivotY: Float = 0.0f,
    scaleX: Float = 1.0f,
    scaleY: Float = 1.0f,
    translationX: Float = 0.0f,
    translationY: Float = 0.0f,
    clipPathData: List<PathNode> = emptyList(),
    block: ImageVector.Builder.() -> Unit
): ImageVector.Builder = apply { block() }
