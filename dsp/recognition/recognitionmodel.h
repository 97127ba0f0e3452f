#pragma once

#include "dsp/recognition/portalpreprocessor.h"
#include "dsp/recognition/stateclassifier.h"

#include <Eigen/Dense>

#include <QVector>

#include <memory>

// Everything a trained recognition needs to classify live data the way it was trained: the
// states, the input shape, the window and step, the band, the ICA unmixing (empty when none)
// and the classifier. Immutable once built; shared between the controller and live recognisers.
struct RecognitionModel
{
    QVector<int> states;
    int channels = 0;
    double rate = 0;
    int windowSamples = 0;
    int stepSamples = 0;
    float lowHz = 1.0f;
    float highHz = 45.0f;
    PortalPreprocessor::PortalMode mode = PortalPreprocessor::CanyonKnn;
    Eigen::MatrixXd unmixing;
    std::shared_ptr<const StateClassifier> classifier;

    bool isValid() const { return classifier && classifier->isTrained() && states.size() >= 2; }
};
