# The segmentation and face-detection models, from TAVORIX_MODELS_DIR, which scripts/fetch-models
# fills (a packager's build, with no network, points it at a folder holding them). They are
# copied into the build tree's models/ folder, where the programs built here find them, and
# installed into the program's data folder.
set(TAVORIX_MODEL_FILES selfie_segmentation_landscape.tflite face_detection_short_range.tflite)
set(TAVORIX_BUILD_MODELS_DIR ${CMAKE_BINARY_DIR}/models)
if(NOT TAVORIX_FUZZ)
  foreach(model ${TAVORIX_MODEL_FILES})
    if(NOT EXISTS ${TAVORIX_MODELS_DIR}/${model})
      message(FATAL_ERROR "The model ${model} is not in ${TAVORIX_MODELS_DIR}.\n"
        "Fetch the models with scripts/fetch-models ${TAVORIX_MODELS_DIR}, or point "
        "-DTAVORIX_MODELS_DIR= at a folder holding them.")
    endif()
    get_filename_component(from ${TAVORIX_MODELS_DIR}/${model} REALPATH)
    get_filename_component(to ${TAVORIX_BUILD_MODELS_DIR}/${model} REALPATH)
    if(NOT from STREQUAL to)
      configure_file(${from} ${to} COPYONLY)
    endif()
  endforeach()
endif()
