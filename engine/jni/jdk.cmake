# Finds the JDK for the phone's host over JNI: its headers (the host library) and its VM and compiler
# (the host's test). Sets JNI_FOUND; nothing else of the build depends on it.
find_package(Java 11 COMPONENTS Development QUIET)
if(Java_FOUND AND NOT JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
  # Debian links javac into its JDK: take that JDK, so the compiler and the VM are one version.
  file(REAL_PATH "${Java_JAVAC_EXECUTABLE}" _hoopstreak_javac)
  cmake_path(GET _hoopstreak_javac PARENT_PATH _hoopstreak_jdk_bin)
  cmake_path(GET _hoopstreak_jdk_bin PARENT_PATH JAVA_HOME)
endif()
find_package(JNI COMPONENTS JVM QUIET)
if(JNI_FOUND AND NOT Java_FOUND)
  set(JNI_FOUND FALSE)
endif()
if(JNI_FOUND)
  # The host's test, elsewhere in the tree, links the VM.
  set_target_properties(JNI::JNI JNI::JVM PROPERTIES IMPORTED_GLOBAL TRUE)
  message(STATUS "JNI host: JDK at ${JAVA_HOME}, VM ${JAVA_JVM_LIBRARY}")
else()
  message(STATUS "JNI host: no JDK found (set JAVA_HOME); engine_jni and its test are not built")
endif()
