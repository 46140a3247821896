@file:Suppress("UNUSED_PARAMETER", "unused")

package android.graphics

// android.graphics.Shader and Matrix as the Android SDK declares what the generated icons use.
open class Shader {
    fun setLocalMatrix(localM: Matrix?) {}
}

class Matrix {
    fun setValues(values: FloatArray) {}
}
