'use client';

import { useRouter } from 'next/navigation';
import { useCallback, useState } from 'react';
import { useAuth } from '../../lib/auth/AuthProvider';
import { centralAuthClient } from '../../lib/auth/client';
import { checkUserExists, signInWithOtp, verifyOtp } from '../../lib/auth/operations';
import type { AuthUser } from '../../lib/auth/types';
import { EmailStep } from './EmailStep';
import { TermsStep } from './TermsStep';
import { codeErrorMessage } from './code-errors';
import { VerificationStep } from './VerificationStep';

export interface AuthFlowProps {
  appName: string;
  redirectPath?: string;
  iconSrc: string;
}

type Step = 'login' | 'terms' | 'code';

// Turns the invitations addressed to the new user into shares; sign-in goes
// on whatever happens here.
async function convertInvitations(user: AuthUser): Promise<void> {
  try {
    const { data, error } = await centralAuthClient.rpc('convert_invitations_for_user', {
      p_user_id: user.id,
      p_email: user.email,
    });
    if (error) {
      console.error('Failed to convert invitations');
    } else if (data && data !== false && data !== 0) {
      console.log('[Auth] Converted invitations');
    }
  } catch (error) {
    console.error('Error converting invitations:', error);
  }
}

export function AuthFlow({ appName, redirectPath = '/dashboard', iconSrc }: AuthFlowProps) {
  const router = useRouter();
  const { loginUser } = useAuth();
  const [step, setStep] = useState<Step>('login');
  const [email, setEmail] = useState('');
  const [loading, setLoading] = useState(false);
  // An error stays until the next action or until the user changes what it
  // is about: one that vanished on a timer could go before it was read.
  const [error, setError] = useState<string | null>(null);
  const [refusals, setRefusals] = useState(0);
  const clearError = useCallback(() => setError(null), []);

  const begin = () => {
    setLoading(true);
    setError(null);
  };

  const submitEmail = async (address: string) => {
    begin();
    try {
      const { exists, error: checkError } = await checkUserExists(address);
      if (checkError) {
        setError('Failed to verify email');
        return;
      }
      setEmail(address);
      if (exists) {
        const { error: sendError } = await signInWithOtp(address);
        if (sendError) {
          setError(sendError.message);
          return;
        }
        setStep('code');
      } else {
        setStep('terms');
      }
    } catch {
      setError('Failed to process request');
    } finally {
      setLoading(false);
    }
  };

  const acceptTerms = async () => {
    begin();
    try {
      const { error: sendError } = await signInWithOtp(email);
      if (sendError) {
        setError(sendError.message);
        return;
      }
      setStep('code');
    } catch {
      setError('Failed to send verification code');
    } finally {
      setLoading(false);
    }
  };

  const verify = async (code: string) => {
    begin();
    try {
      const { user, error: verifyError } = await verifyOtp(email, code);
      if (verifyError) {
        setError(codeErrorMessage(verifyError));
        setRefusals((count) => count + 1);
        setLoading(false);
        return;
      }
      if (user) {
        loginUser(user);
        await convertInvitations(user);
        router.push(redirectPath);
        return; // loading stays on while the page leaves
      }
      setLoading(false);
    } catch {
      setError('Failed to verify code');
      setLoading(false);
    }
  };

  const goBack = () => {
    setStep('login');
    setError(null);
  };

  if (step === 'terms') {
    return (
      <TermsStep
        onAccept={acceptTerms}
        onBack={goBack}
        loading={loading}
        error={error}
        iconSrc={iconSrc}
        appName={appName}
      />
    );
  }
  if (step === 'code') {
    return (
      <VerificationStep
        onVerify={verify}
        onResend={() => submitEmail(email)}
        onBack={goBack}
        onEdit={clearError}
        loading={loading}
        error={error}
        refusals={refusals}
        iconSrc={iconSrc}
        appName={appName}
      />
    );
  }
  return <EmailStep onSubmit={submitEmail} onEdit={clearError} loading={loading} error={error} iconSrc={iconSrc} />;
}
